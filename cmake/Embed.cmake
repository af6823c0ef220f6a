# Build-time embedding of content into generated C++ sources.
#
# vantobel_embed_file(<out-var> <symbol> <input>)
#   Generates a source defining `const EmbeddedBlob <symbol>` with the bytes of <input>.
# vantobel_pack_archive(<out-var> <symbol> <dir> <name>...)
#   Packs the named files of <dir> (in the order given; names whose file does not
#   exist are skipped) into one resource archive and embeds it as <symbol>.

function(vantobel_embed_file out_var symbol input)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/generated/${symbol}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND embed_bytes ${out} ${symbol} ${input}
    DEPENDS embed_bytes ${input}
    COMMENT "Embedding ${input} as ${symbol}"
    VERBATIM)
  set(${out_var} ${out} PARENT_SCOPE)
endfunction()

function(vantobel_pack_archive out_var symbol dir)
  set(present)
  set(inputs)
  foreach(name IN LISTS ARGN)
    if(EXISTS ${dir}/${name})
      list(APPEND present ${name})
      list(APPEND inputs ${dir}/${name})
    endif()
  endforeach()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/generated/${symbol}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND pack_archive ${out} ${symbol} ${dir} ${present}
    DEPENDS pack_archive ${inputs}
    COMMENT "Packing ${symbol} from ${dir}"
    VERBATIM)
  set(${out_var} ${out} PARENT_SCOPE)
endfunction()
