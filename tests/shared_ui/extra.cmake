target_link_libraries(ondel_tests_shared_ui PRIVATE ondel_shared_uiplugin ondel_shared_ui_overlays ondel_shared_ui_overlaysplugin Qt6::QuickTest)

# qmllint over every QML module of the tree (Qt's all_qmllint target); a warning fails the test.
# It runs alone: it drives the build tool in this build folder.
find_program(ONDEL_QMLLINT qmllint HINTS /usr/lib/qt6/bin ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS})
if(ONDEL_QMLLINT)
  add_test(NAME ondel_qmllint COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target all_qmllint)
  set_tests_properties(ondel_qmllint PROPERTIES RUN_SERIAL TRUE TIMEOUT 600)
else()
  message(WARNING "qmllint not found (package qt6-declarative-dev-tools): the QML lint test is left out")
endif()
