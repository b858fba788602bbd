# CMake generated Testfile for 
# Source directory: /work/main/a11y
# Build directory: /work/main/build/a11y
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
subdirs("records")
