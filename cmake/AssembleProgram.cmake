# Lays out a ready program folder: the programs, their pictures and report templates, and a
# link.txt for the embedded database when the folder has none yet (an existing one is kept).
# Called by the "program" target with -DDEST=... -DSOURCE=... -DPROGRAMS="a;b".
file(MAKE_DIRECTORY "${DEST}" "${DEST}/pic" "${DEST}/rep" "${DEST}/temp" "${DEST}/image")
foreach(program IN LISTS PROGRAMS)
  file(COPY "${program}" DESTINATION "${DEST}")
endforeach()
foreach(folder pic rep teach)
  if(IS_DIRECTORY "${SOURCE}/${folder}")
    file(COPY "${SOURCE}/${folder}/" DESTINATION "${DEST}/${folder}")
  endif()
endforeach()
if(NOT EXISTS "${DEST}/link.txt")
  file(WRITE "${DEST}/link.txt" "2,localhost,basedb,sa,,.\\image\\,.\\database\\,,\\temp\\,\r\n")
endif()
