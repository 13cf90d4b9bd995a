// Says whether the processor it runs on reports AVX, AVX2 and BMI1, the
// features that tell the text renderers for x86-64 apart.

#include <cstdio>

int main() {
  __builtin_cpu_init();
  std::printf("avx %s, avx2 %s, bmi %s\n", __builtin_cpu_supports("avx") != 0 ? "yes" : "no",
              __builtin_cpu_supports("avx2") != 0 ? "yes" : "no",
              __builtin_cpu_supports("bmi") != 0 ? "yes" : "no");
  return 0;
}
