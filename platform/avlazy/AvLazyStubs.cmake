# avlazy_generate_stubs(out libraries): writes the stubs of every function the
# given shared libraries export (their default versions) into the C++ file
# `out`: the names, the library of each, the libraries' SONAMEs, the jump
# table and, in x86-64 assembly, one stub and one resolving thunk per
# function. The thunks keep every argument register (vector ones and %al of
# variadic calls too), so a stub stands for a function of any signature.
function(avlazy_generate_stubs out libraries)
  set(names "")
  set(libIndex "")
  set(sonames "")
  set(count 0)
  set(lib 0)
  foreach(path IN LISTS libraries)
    execute_process(COMMAND ${CMAKE_READELF} -d ${path} OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0 OR NOT dynamic MATCHES "\\(SONAME\\)[^\n]*\\[([^]\n]+)\\]")
      message(FATAL_ERROR "avlazy: no SONAME in ${path}; configure with -DSUITE_LAZY_FFMPEG=OFF")
    endif()
    string(APPEND sonames "    \"${CMAKE_MATCH_1}\",\n")
    execute_process(COMMAND ${CMAKE_NM} -D --defined-only --format=posix ${path} OUTPUT_VARIABLE symbols
                    RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "avlazy: cannot read the symbols of ${path}")
    endif()
    string(REPLACE "\n" ";" symbols "${symbols}")
    foreach(line IN LISTS symbols)
      # "name[@@VERSION] T address size": functions only, no older versions.
      if(line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)(@@[A-Za-z0-9_.]+)? [Ti] ")
        list(APPEND names ${CMAKE_MATCH_1})
        list(APPEND libIndex ${lib})
        math(EXPR count "${count} + 1")
      endif()
    endforeach()
    math(EXPR lib "${lib} + 1")
  endforeach()
  if(count EQUAL 0)
    message(FATAL_ERROR "avlazy: no functions found in ${libraries}")
  endif()

  set(text "// Made by platform/avlazy/AvLazyStubs.cmake: do not edit.\n")
  string(APPEND text "#define AVLAZY_HIDDEN __attribute__((visibility(\"hidden\")))\n")
  string(APPEND text "extern \"C\" AVLAZY_HIDDEN const unsigned avlazy_count = ${count};\n")
  string(APPEND text "extern \"C\" AVLAZY_HIDDEN const unsigned avlazy_library_count = ${lib};\n")
  string(APPEND text "extern \"C\" AVLAZY_HIDDEN const char *const avlazy_sonames[] = {\n${sonames}};\n")
  set(nameText "")
  set(libText "")
  set(stubs "")
  set(thunks "")
  set(table "")
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    list(GET names ${i} name)
    list(GET libIndex ${i} l)
    string(APPEND nameText "    \"${name}\",\n")
    string(APPEND libText "${l},")
    math(EXPR offset "${i} * 8")
    string(APPEND stubs
           "    .globl ${name}\n    .hidden ${name}\n    .type ${name}, @function\n    .p2align 3\n${name}:\n"
           "    jmp *avlazy_table+${offset}(%rip)\n    .size ${name}, .-${name}\n")
    string(APPEND thunks "avlazy_thunk_${i}:\n    pushq $${i}\n    jmp avlazy_common\n")
    string(APPEND table "    .quad avlazy_thunk_${i}\n")
  endforeach()
  string(APPEND text "extern \"C\" AVLAZY_HIDDEN const char *const avlazy_names[] = {\n${nameText}};\n")
  string(APPEND text "extern \"C\" AVLAZY_HIDDEN const unsigned char avlazy_library[] = {${libText}};\n")
  string(APPEND text "asm(R\"(\n    .text\n${stubs}${thunks}")
  # The thunk pushed its index; the caller's stack and registers are kept
  # as they were, so the jump lands as if the real function had been called.
  string(APPEND text [[
    .p2align 4
    .type avlazy_common, @function
avlazy_common:
    pushq %rbp
    movq %rsp, %rbp
    pushq %rdi
    pushq %rsi
    pushq %rdx
    pushq %rcx
    pushq %r8
    pushq %r9
    pushq %rax
    pushq %r10
    subq $136, %rsp
    movdqu %xmm0, 0(%rsp)
    movdqu %xmm1, 16(%rsp)
    movdqu %xmm2, 32(%rsp)
    movdqu %xmm3, 48(%rsp)
    movdqu %xmm4, 64(%rsp)
    movdqu %xmm5, 80(%rsp)
    movdqu %xmm6, 96(%rsp)
    movdqu %xmm7, 112(%rsp)
    movq 8(%rbp), %rdi
    call avlazy_resolve
    movq %rax, %r11
    movdqu 0(%rsp), %xmm0
    movdqu 16(%rsp), %xmm1
    movdqu 32(%rsp), %xmm2
    movdqu 48(%rsp), %xmm3
    movdqu 64(%rsp), %xmm4
    movdqu 80(%rsp), %xmm5
    movdqu 96(%rsp), %xmm6
    movdqu 112(%rsp), %xmm7
    addq $136, %rsp
    popq %r10
    popq %rax
    popq %r9
    popq %r8
    popq %rcx
    popq %rdx
    popq %rsi
    popq %rdi
    popq %rbp
    addq $8, %rsp
    jmp *%r11
    .size avlazy_common, .-avlazy_common
    .data
    .p2align 3
    .globl avlazy_table
    .hidden avlazy_table
    .type avlazy_table, @object
avlazy_table:
]])
  string(APPEND text "${table}")
  math(EXPR tableSize "${count} * 8")
  string(APPEND text "    .size avlazy_table, ${tableSize}\n    .text\n)\");\n")
  # Written only when it changed, so a fresh configure rebuilds nothing.
  file(WRITE ${out}.new "${text}")
  configure_file(${out}.new ${out} COPYONLY)
  file(REMOVE ${out}.new)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${libraries})
endfunction()
