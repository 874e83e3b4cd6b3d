# Lays out a ready program folder: the programs, their pictures and report templates, and a
# link.txt for the embedded database when the folder has none yet (an existing one is kept).
# A new folder also gets the first-start marker: its first start makes the embedded database and
# removes the marker, so a database moved away later is reported, not made anew.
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
# The templates as shipped, kept read-only beside the working copies in rep: the report
# designer's "還原" reads them back, and nothing in the program writes to them.
if(IS_DIRECTORY "${SOURCE}/rep")
  file(GLOB shipped_templates "${SOURCE}/rep/*.fr3")
  file(REMOVE_RECURSE "${DEST}/shipped/rep")
  file(MAKE_DIRECTORY "${DEST}/shipped/rep")
  file(COPY ${shipped_templates} DESTINATION "${DEST}/shipped/rep"
       FILE_PERMISSIONS OWNER_READ GROUP_READ WORLD_READ)
endif()
if(NOT EXISTS "${DEST}/link.txt")
  file(WRITE "${DEST}/link.txt" "2,localhost,basedb,sa,,.\\image\\,.\\database\\,,\\temp\\,\r\n")
  file(WRITE "${DEST}/firststart" "KAVRO 第一次啟動時建立資料庫, 然後刪除此檔.\r\n")
endif()
