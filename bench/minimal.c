/* The yardstick of a normal run: a minimal C program that reads two floats and prints a few lines,
   linked as any C program is. */
#include <stdio.h>

int main(void)
{
    float radius = 0;
    float height = 0;
    printf("radius: ");
    if (scanf("%f", &radius) != 1) {
        return 1;
    }
    printf("height: ");
    if (scanf("%f", &height) != 1) {
        return 1;
    }
    printf("\tarea %g\n\tvolume %g\n", radius * radius * 3.14159f, radius * radius * height);
    printf("\tarea %g\n\tvolume %g\n", radius * height, radius * height / 3);
    return 0;
}
