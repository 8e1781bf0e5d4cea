// A fixture of the byte check: the renderer's files may write escapes.
const char* Home = "\x1b[H";
