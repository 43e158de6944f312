/* The built skin kit library, as bytes (see embedded_skin_kit.h). */
    .section .rodata.qh_embedded_skin_kit, "a"
    .balign 16
    .global qh_embedded_skin_kit_start
qh_embedded_skin_kit_start:
    .incbin QH_EMBEDDED_SKIN_KIT_PATH
    .global qh_embedded_skin_kit_end
qh_embedded_skin_kit_end:
    .section .note.GNU-stack, "", @progbits
