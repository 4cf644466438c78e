# maillist_bench: times the mail list view over a large folder (run by hand, not by ctest).
# Included from bench/CMakeLists.txt (or from the mail list tests until it is listed there).
if(NOT TARGET maillist_bench AND TARGET maillist)
  add_executable(maillist_bench ${CMAKE_CURRENT_LIST_DIR}/maillist_bench.cpp)
  target_link_libraries(maillist_bench PRIVATE maillist gantry marrow tessel Qt5::Widgets)
endif()
