# Moc must scan a target again when a file joins or leaves it: the Ninja autogen step tracks only the
# files it already knows, so drop its time stamp whenever the target's globbed list changes.
function(vn_rescan_moc_on_change target sources)
  set(_list "${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt")
  set(_old "")
  if(EXISTS "${_list}")
    file(READ "${_list}" _old)
  endif()
  if(NOT _old STREQUAL "${sources}")
    file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
    file(WRITE "${_list}" "${sources}")
  endif()
endfunction()
