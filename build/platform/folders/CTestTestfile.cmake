# CMake generated Testfile for 
# Source directory: /work/main/platform/folders
# Build directory: /work/main/build/platform/folders
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
