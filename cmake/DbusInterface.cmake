# The service's bus interface, docs/dde-interface.xml, is the build input of
# both sides: the server's adaptors and the client's proxy are generated from
# it, so neither can drift from what is documented.
set(QUOTIO_INTERFACE_XML ${PROJECT_SOURCE_DIR}/docs/dde-interface.xml)

# Runs qdbusxml2cpp with `options` on one interface of the XML, writing
# <class>.h and <class>.cpp into the calling folder's build folder, and adds
# them to <target>. A target of the calling folder runs the command, so the
# files can go into a target of another folder (platform/dde adds to
# platform's sources).
function(quotio_dbus_generated target interface class)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${class})
  add_custom_command(
    OUTPUT ${out}.h ${out}.cpp
    COMMAND Qt6::qdbusxml2cpp -N ${ARGN} ${QUOTIO_INTERFACE_XML} ${interface}
    DEPENDS ${QUOTIO_INTERFACE_XML}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    VERBATIM)
  add_custom_target(${class}_generated DEPENDS ${out}.h ${out}.cpp)
  add_dependencies(${target} ${class}_generated)
  target_sources(${target} PRIVATE ${out}.h ${out}.cpp)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# quotio_dbus_adaptor(<target> <interface> <class> <adapted class> <adapted header>)
#
# The adaptor of one interface (qdbusxml2cpp -a), in <class>.h and
# <class>.cpp, whose methods forward each call to the same method of its
# parent, an <adapted class> declared in <adapted header>. The object it
# adapts is registered with QDBusConnection::ExportAdaptors; being its
# parent, it gets the call's QDBusContext, so it can still answer later or
# with an error.
function(quotio_dbus_adaptor target interface class adapted_class adapted_header)
  quotio_dbus_generated(${target} ${interface} ${class} -a ${class} -c ${class} -l ${adapted_class} -i ${adapted_header})
endfunction()

# quotio_dbus_proxy(<target> <interface> <file>)
#
# The client's proxy of one interface (qdbusxml2cpp -p), in <file>.h and
# <file>.cpp; its class is named after the interface
# (org.quotio.Dde.Conversation: OrgQuotioDdeConversationInterface).
function(quotio_dbus_proxy target interface file)
  quotio_dbus_generated(${target} ${interface} ${file} -p ${file})
endfunction()
