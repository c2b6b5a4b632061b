# The service's bus interface, docs/dde-interface.xml, is the build input of
# both sides: the server's adaptors and the client's proxy are generated from
# it, so neither can drift from what is documented.
set(QUOTIO_INTERFACE_XML ${PROJECT_SOURCE_DIR}/docs/dde-interface.xml)

# quotio_dbus_adaptor(<target> <interface> <class> <adapted class> <adapted header>)
#
# Generates <class>.h and <class>.cpp in the calling folder's build folder:
# the adaptor of one interface of the XML (qdbusxml2cpp -a), whose methods
# forward each call to the same method of its parent, an <adapted class>
# declared in <adapted header>. The object it adapts is registered with
# QDBusConnection::ExportAdaptors; being its parent, it gets the call's
# QDBusContext, so it can still answer later or with an error.
function(quotio_dbus_adaptor target interface class adapted_class adapted_header)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${class})
  add_custom_command(
    OUTPUT ${out}.h ${out}.cpp
    COMMAND Qt6::qdbusxml2cpp -N -a ${class} -c ${class} -l ${adapted_class} -i ${adapted_header}
            ${QUOTIO_INTERFACE_XML} ${interface}
    DEPENDS ${QUOTIO_INTERFACE_XML}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    VERBATIM)
  # A target of this folder runs the command, so the files can go into a
  # target of another folder (platform/dde adds to platform's sources).
  add_custom_target(${class}_generated DEPENDS ${out}.h ${out}.cpp)
  add_dependencies(${target} ${class}_generated)
  target_sources(${target} PRIVATE ${out}.h ${out}.cpp)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
