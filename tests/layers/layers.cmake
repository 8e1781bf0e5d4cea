# Two layers for the layer check's own test: low.h reaches up into high and includes a
# header that no layer lists, and low/unlisted.h is listed by none.
set(ZELKORA_LAYERS low high)
set(ZELKORA_FILES_low low/low.h)
set(ZELKORA_REACH_low low)
set(ZELKORA_FILES_high high/high.h)
set(ZELKORA_REACH_high high low)
