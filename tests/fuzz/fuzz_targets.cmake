# qm_fuzz_target(<name> SOURCE <file> CORPUS <dir> DEPS <libs>) — one line per reader.
