# Makes the portable zip: a folder NAME holding both programs, a
# SHA256SUMS of the two (the format sha256sum -c reads) and the Group
# Policy templates in policies/.
#   cmake -DZIP=out.zip -DNAME=Ravelmoss-1.2.3-x64 -DWINDOW=Ravelmoss.exe -DCONSOLE=ravelmoss-cli.exe
#         -DPOLICIES=package/policies -P make-zip.cmake
set(stage "${ZIP}.stage")
file(REMOVE_RECURSE "${stage}")
file(MAKE_DIRECTORY "${stage}/${NAME}")
set(sums "")
foreach(program IN ITEMS "${WINDOW}" "${CONSOLE}")
  get_filename_component(file "${program}" NAME)
  file(COPY "${program}" DESTINATION "${stage}/${NAME}")
  file(SHA256 "${program}" hash)
  string(APPEND sums "${hash}  ${file}\n")
endforeach()
file(WRITE "${stage}/${NAME}/SHA256SUMS" "${sums}")
file(COPY "${POLICIES}" DESTINATION "${stage}/${NAME}")
file(REMOVE "${ZIP}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${ZIP}" --format=zip "${NAME}"
  WORKING_DIRECTORY "${stage}" COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE "${stage}")
