# Warnings and sanitizers for every target of the project.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wno-missing-field-initializers)

if(VQ_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
    # The descriptors of the instrumented globals make millions of relative relocations in a
    # position-independent program, applied at every start before main runs, and every test is a
    # process of its own: a program linked at a fixed address starts without them.
    add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
elseif(VQ_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT VQ_SANITIZE STREQUAL "")
    message(FATAL_ERROR "VQ_SANITIZE must be empty, address or thread")
endif()

# The libraries every captured frame passes through, from the receive ring to the history thread:
# where the build is optimised at all, these are optimised further, for a frame's road is most of
# what the engine spends.
function(vq_per_frame_library target)
    target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O3>)
endfunction()
