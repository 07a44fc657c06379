# Warning and sanitizer flags shared by every target of the project.
function(glyphery_apply_warnings target)
  target_compile_options(${target} INTERFACE -Wall -Wextra -Wpedantic)
  if(GLYPHERY_WERROR)
    target_compile_options(${target} INTERFACE -Werror)
  endif()
  if(GLYPHERY_SANITIZE)
    target_compile_options(${target} INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                               -fno-sanitize-recover=undefined)
    target_link_options(${target} INTERFACE -fsanitize=address,undefined)
  endif()
endfunction()
