/* How long after start the title picture is on screen: starts the game, then looks at one point
 * of its window every millisecond until it shows the title's colour there.
 * Usage: title_time FX FY RRGGBB KORVANE_EXE [ARGS...], the point at FX, FY (0..1) of the
 * window's width and height; prints the milliseconds. Built and run by bench/window_cpu.sh
 * under Xvfb. */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int ignore_errors(Display* d, XErrorEvent* e) {
    (void)d;
    (void)e;
    return 0;
}

/* The game's top-level window, or 0. */
static Window find_window(Display* d) {
    Window root, parent, *children = NULL, found = 0;
    unsigned n = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) return 0;
    for (unsigned i = 0; i < n && !found; ++i) {
        char* name = NULL;
        if (XFetchName(d, children[i], &name) && name) {
            if (strncmp(name, "Korvane", 7) == 0) found = children[i];
            XFree(name);
        }
    }
    if (children) XFree(children);
    return found;
}

int main(int argc, char** argv) {
    if (argc < 5) {
        fprintf(stderr, "usage: title_time FX FY RRGGBB KORVANE_EXE [ARGS...]\n");
        return 2;
    }
    double fx = atof(argv[1]), fy = atof(argv[2]);
    unsigned long want = strtoul(argv[3], NULL, 16);
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "title_time: no display\n");
        return 2;
    }
    XSetErrorHandler(ignore_errors); /* the window may go away under us */
    double t0 = now_ms();
    pid_t pid = fork();
    if (pid == 0) {
        execv(argv[4], argv + 4);
        _exit(127);
    }
    int status = 1;
    while (now_ms() - t0 < 10000) {
        Window w = find_window(d);
        XWindowAttributes a;
        if (w && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) {
            XImage* img = XGetImage(d, w, (int)(a.width * fx), (int)(a.height * fy), 1, 1,
                                    AllPlanes, ZPixmap);
            if (img) {
                unsigned long px = XGetPixel(img, 0, 0) & 0xFFFFFF;
                XDestroyImage(img);
                if (px == want) {
                    printf("%.0f\n", now_ms() - t0);
                    status = 0;
                    break;
                }
            }
        }
        nanosleep(&(struct timespec){0, 1000000}, NULL);
    }
    if (status) fprintf(stderr, "title_time: the title never showed\n");
    kill(pid, SIGTERM);
    waitpid(pid, NULL, 0);
    XCloseDisplay(d);
    return status;
}
