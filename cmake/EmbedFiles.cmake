# embed_file(TARGET SYMBOL FILE [TEXT])
# Compiles FILE into TARGET as `extern const unsigned char SYMBOL[]` with its length in
# `extern const std::size_t SYMBOLSize`. A NUL byte always follows the data (not counted),
# so a text file can be used directly as a C string.
set(EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_one.cmake)

function(embed_file target symbol file)
  get_filename_component(abs ${file} ABSOLUTE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded/${symbol}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DIN=${abs} -DOUT=${out} -DSYMBOL=${symbol} -P ${EMBED_SCRIPT}
    DEPENDS ${abs} ${EMBED_SCRIPT}
    COMMENT "Embedding ${file} as ${symbol}"
    VERBATIM)
  # The rule lives in the calling directory; a target made elsewhere only gets it through a
  # target of this directory that it depends on.
  add_custom_target(embed_${symbol} DEPENDS ${out})
  add_dependencies(${target} embed_${symbol})
  target_sources(${target} PRIVATE ${out})
endfunction()
