# Warning and sanitizer flags shared by every target of the project.
function(glyphery_apply_warnings target)
  target_compile_options(${target} INTERFACE -Wall -Wextra -Wpedantic)
  if(GLYPHERY_WERROR)
    target_compile_options(${target} INTERFACE -Werror)
  endif()
  if(GLYPHERY_SANITIZE)
    # float-cast-overflow is not part of "undefined" in GCC: a float converted to an
    # integer it does not fit is undefined too.
    target_compile_options(${target} INTERFACE -fsanitize=address,undefined,float-cast-overflow
                                               -fno-omit-frame-pointer
                                               -fno-sanitize-recover=undefined,float-cast-overflow)
    target_link_options(${target} INTERFACE -fsanitize=address,undefined,float-cast-overflow)
  endif()
endfunction()
