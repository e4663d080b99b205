# The feature modules' declared uses as a graph: each feature folder's CMakeLists.txt says which
# feature folders it may use (`set(KESTO_MODULE_USES_mail files people)`), and the graph must have
# no cycle, so that no two features lean on each other and a feature can be taken out with what
# sits above it.
#
# Included by app/CMakeLists.txt; also run on its own (tests/layering) as
#   cmake -DMODULES="a;b" -DUSES_a="b" -DUSES_b="a" -P module_graph.cmake
# which fails naming the cycle, as the configuration does.

# Sets <out> to the first cycle found ("a -> b -> a") among <modules>, each using the modules in
# KESTO_MODULE_USES_<module>; empty when there is none.
function(kesto_module_cycle out)
  foreach(m IN LISTS ARGN)
    set_property(GLOBAL PROPERTY _kesto_visit_${m} 0)
  endforeach()
  set_property(GLOBAL PROPERTY _kesto_cycle "")
  foreach(m IN LISTS ARGN)
    get_property(_state GLOBAL PROPERTY _kesto_visit_${m})
    get_property(_found GLOBAL PROPERTY _kesto_cycle)
    if(_state EQUAL 0 AND NOT _found)
      _kesto_module_visit(${m} "")
    endif()
  endforeach()
  get_property(_found GLOBAL PROPERTY _kesto_cycle)
  set(${out} "${_found}" PARENT_SCOPE)
endfunction()

# Depth first: 1 while a module is on the path, 2 once all it uses are done.
function(_kesto_module_visit m path)
  set_property(GLOBAL PROPERTY _kesto_visit_${m} 1)
  list(APPEND path ${m})
  foreach(u IN LISTS KESTO_MODULE_USES_${m})
    get_property(_found GLOBAL PROPERTY _kesto_cycle)
    if(_found)
      return()
    endif()
    get_property(_state GLOBAL PROPERTY _kesto_visit_${u})
    if(_state STREQUAL "1")
      list(FIND path ${u} _at)
      list(SUBLIST path ${_at} -1 _loop)
      list(APPEND _loop ${u})
      list(JOIN _loop " -> " _text)
      set_property(GLOBAL PROPERTY _kesto_cycle "${_text}")
      return()
    elseif(_state STREQUAL "0")
      _kesto_module_visit(${u} "${path}")
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY _kesto_visit_${m} 2)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  foreach(m IN LISTS MODULES)
    set(KESTO_MODULE_USES_${m} "${USES_${m}}")
  endforeach()
  kesto_module_cycle(_cycle ${MODULES})
  if(_cycle)
    message(FATAL_ERROR "feature modules use each other in a cycle: ${_cycle}")
  endif()
endif()
