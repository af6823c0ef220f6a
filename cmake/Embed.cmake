# Build-time embedding of content into generated C++ sources.
#
# vantobel_embed_file(<out-var> <symbol> <input>)
#   Generates a source defining `const EmbeddedBlob <symbol>` with the bytes of <input>.
# vantobel_pack_archive(<out-var> <symbol> <dir> <name>...)
#   Packs the named files of <dir>, in the order given, into one resource
#   archive and embeds it as <symbol>. The files may themselves be made at
#   build time (outputs of custom commands in the calling directory); the
#   archive is rebuilt when one of them changes.

# The generators write into generated/ of the calling directory; it is made
# at configure time because not every build tool creates output folders.
function(vantobel_embed_file out_var symbol input)
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/generated)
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
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/generated)
  set(inputs)
  foreach(name IN LISTS ARGN)
    list(APPEND inputs ${dir}/${name})
  endforeach()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/generated/${symbol}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND pack_archive ${out} ${symbol} ${dir} ${ARGN}
    DEPENDS pack_archive ${inputs}
    COMMENT "Packing ${symbol} from ${dir}"
    VERBATIM)
  set(${out_var} ${out} PARENT_SCOPE)
endfunction()
