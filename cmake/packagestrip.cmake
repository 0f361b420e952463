# Run by CPack on the staged tree before it builds the package (CPACK_PRE_BUILD_SCRIPTS): as
# Debian's dh_strip does, the program loses the compilers' .comment section, which nothing reads
# at run time. CPack's own stripping keeps it.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*")
foreach(program IN LISTS staged)
  execute_process(COMMAND "${CPACK_VORLIN_OBJCOPY}" --remove-section=.comment "${program}"
    RESULT_VARIABLE result ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${CPACK_VORLIN_OBJCOPY} could not drop .comment from ${program}: ${error}")
  endif()
endforeach()
