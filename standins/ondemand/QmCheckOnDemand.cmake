# Run as a test (cmake -P): none of the files in FILES (";"-separated) may name a library of
# SONAMES as needed at start; those are loaded on first use. OBJDUMP prints the headers.
foreach(file IN LISTS FILES)
  execute_process(COMMAND ${OBJDUMP} -p ${file} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} failed on ${file}")
  endif()
  foreach(soname IN LISTS SONAMES)
    string(REPLACE "." "\\." pattern "${soname}")
    if(dump MATCHES "NEEDED +${pattern}\n")
      message(FATAL_ERROR "${file} needs ${soname} at start; it is to be loaded on first use")
    endif()
  endforeach()
endforeach()
