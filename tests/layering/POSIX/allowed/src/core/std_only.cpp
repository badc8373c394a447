#include <cstdio>
#include <filesystem>
#include <thread>
