# The dialog cards are QML of the terminal's module, shown in a real window.
target_link_libraries(ondel_tests_app PRIVATE ondel_appplugin)
