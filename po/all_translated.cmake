# Every message translated and none fuzzy: cmake -DPO=file.po -P all_translated.cmake
foreach(kind untranslated only-fuzzy)
  execute_process(COMMAND msgattrib --${kind} --no-obsolete ${PO}
                  OUTPUT_VARIABLE left RESULT_VARIABLE failed)
  if(failed OR NOT left STREQUAL "")
    message(FATAL_ERROR "${PO} has messages ${kind} (msgattrib --${kind}):\n${left}")
  endif()
endforeach()
