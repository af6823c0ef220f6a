// Parallel capture: N worker processes render, the parent writes.
//
// Each worker is this program again, started with the same options plus
// its number. It starts the show, takes its share of the written frames
// (workerShare: runs of frames dealt out in turn), runs every frame up to
// its last one as the one-process capture does (advancing without drawing
// between its runs), and sends its frames through a pipe. The parent
// takes them in the plan's order and hands them to the one sink, so the
// output is the one-process capture's. Stills are written by the workers
// themselves (each to its own name); they only report progress.
#pragma once

#include "capture/capture_options.h"
#include "capture/capture_plan.h"

// Frames in one run of a worker's share: half a second, or fewer for large
// pictures, so that the run the parent may hold for each worker stays near
// 512 MiB.
uint32_t workerChunk(int fps, const PictureSize& picture);

int captureWithWorkers(int argc, char** argv, const CaptureOptions& options,
                       const CapturePlan& plan);
int runCaptureWorker(const CaptureOptions& options, const CapturePlan& plan);
