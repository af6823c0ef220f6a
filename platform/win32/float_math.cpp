// The single-precision functions of the maths library that the synth uses,
// rounded from double-precision results. The MinGW run-time's own float
// versions are less exact than the C library the Linux build uses, whose
// results are (all but always) the correctly rounded ones; a double result
// rounded to float is that same value, so the music comes out the same
// samples on both systems. Linked into every Windows program in place of
// the run-time's versions.
//
// <math.h> is left out: it defines some of these inline itself.
extern "C" {

double exp2(double);
double exp(double);
double pow(double, double);
double sin(double);
double cos(double);
double atan(double);

float exp2f(float x) {
  return static_cast<float>(exp2(static_cast<double>(x)));
}

float expf(float x) {
  return static_cast<float>(exp(static_cast<double>(x)));
}

float powf(float x, float y) {
  return static_cast<float>(pow(static_cast<double>(x), static_cast<double>(y)));
}

float sinf(float x) {
  return static_cast<float>(sin(static_cast<double>(x)));
}

float cosf(float x) {
  return static_cast<float>(cos(static_cast<double>(x)));
}

float atanf(float x) {
  return static_cast<float>(atan(static_cast<double>(x)));
}

}  // extern "C"
