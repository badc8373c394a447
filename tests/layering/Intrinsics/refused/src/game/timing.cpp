#include <cpuid.h>
#include <x86intrin.h>
#include <immintrin.h>
#include <emmintrin.h>
