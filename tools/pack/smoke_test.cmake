# Runs qdzv-pack on a few command lines and checks each exit code: a good pack, a duplicate
# resource name, a missing input and a missing argument.
set(dir ${WORK_DIR}/qdzv_pack_smoke)
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir}/skin)
file(WRITE ${dir}/skin/back.png "png bytes")
file(WRITE ${dir}/skin/click.wav "wav bytes")
file(WRITE ${dir}/back.bmp "another back")

function(expect code)
  execute_process(COMMAND ${PACK} ${ARGN} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT rc EQUAL code)
    message(FATAL_ERROR "qdzv-pack ${ARGN}: exit ${rc}, expected ${code}")
  endif()
endfunction()

expect(0 ${dir}/skin.qjr ${dir}/skin)
file(SIZE ${dir}/skin.qjr size)
math(EXPR want "176 + 2 * 32 + 9 + 9")
if(NOT size EQUAL want)
  message(FATAL_ERROR "skin.qjr holds ${size} bytes, expected ${want}")
endif()
expect(1 ${dir}/dup.qjr ${dir}/skin ${dir}/back.bmp)  # back.png and back.bmp are both back.imge
expect(1 ${dir}/none.qjr ${dir}/missing.png)
expect(2 ${dir}/only.qjr)
file(REMOVE_RECURSE ${dir})
