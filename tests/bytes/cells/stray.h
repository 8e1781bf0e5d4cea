// A fixture of the byte check: an escape byte outside the renderer.
const char* Clear = "\x1b[2J";
