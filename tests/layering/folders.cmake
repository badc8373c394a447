# The layer order the fixtures are checked against, written as the top CMakeLists.txt writes it.
set(GLACIER_FOLDERS
  platform src/core opal3d oddi src/input src/net src/game src/render tools)
