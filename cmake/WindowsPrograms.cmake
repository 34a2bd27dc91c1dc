# What every Windows program of ours needs, written once.

# Our programs start at wide-character entry points (wmain, wWinMain).
function(quorvane_wide_entry target)
  target_link_options(${target} PRIVATE -municode)
endfunction()

# Puts our skin at Data/Skins/Deluxe.tkw beside a program, where the program
# loads it from, after every build.
function(quorvane_skin_beside target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:${target}>/Data/Skins
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/assets/skins/Deluxe.tkw
            $<TARGET_FILE_DIR:${target}>/Data/Skins/Deluxe.tkw)
endfunction()
