/* The built encoder module, as bytes (see embedded_magick_codec.h). */
    .section .rodata.qh_embedded_magick_codec, "a"
    .balign 16
    .global qh_embedded_magick_codec_start
qh_embedded_magick_codec_start:
    .incbin QH_EMBEDDED_MAGICK_CODEC_PATH
    .global qh_embedded_magick_codec_end
qh_embedded_magick_codec_end:
    .section .note.GNU-stack, "", @progbits
