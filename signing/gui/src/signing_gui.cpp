// The signing dialog window is built here.
