/* The stripped player executable, as bytes (see embedded_player.h). */
    .section .rodata.qh_embedded_player, "a"
    .balign 16
    .global qh_embedded_player_start
qh_embedded_player_start:
    .incbin QH_EMBEDDED_PLAYER_PATH
    .global qh_embedded_player_end
qh_embedded_player_end:
    .section .note.GNU-stack, "", @progbits
