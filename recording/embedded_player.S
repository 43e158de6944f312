// The player executable that every recording carries, included byte for byte at build time.
// QH_EMBEDDED_PLAYER_FILE is the build's fixed copy of the player (recording/CMakeLists.txt).
    .section .rodata.qh_embedded_player, "a"
    .balign 16
    .globl qh_embedded_player_begin
    .type qh_embedded_player_begin, @object
qh_embedded_player_begin:
    .incbin QH_EMBEDDED_PLAYER_FILE
    .globl qh_embedded_player_end
    .type qh_embedded_player_end, @object
qh_embedded_player_end:
    .byte 0

    .section .note.GNU-stack, "", @progbits
