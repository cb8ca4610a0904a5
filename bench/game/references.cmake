# The hint benchmark also times the searches through the landlord view, on the client harness of
# the game tests (its framework-free part) and the default skin the build makes.
if(TARGET bench_landlord_hint)
  target_sources(bench_landlord_hint PRIVATE ${PROJECT_SOURCE_DIR}/tests/game/support/game_harness.cpp
                                            ${PROJECT_SOURCE_DIR}/tests/game/support/seat_cards.cpp)
  target_include_directories(bench_landlord_hint PRIVATE ${PROJECT_BINARY_DIR}/generated)
  if(TARGET default-skin)
    add_dependencies(bench_landlord_hint default-skin)
  endif()
endif()
