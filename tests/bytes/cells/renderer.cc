// A fixture of the byte check: the renderer may write escapes.
const char* Home = "\x1b[H";
