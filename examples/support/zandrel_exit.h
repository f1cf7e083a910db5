/*
 * zandrel_exit: how a program tells zandrel-run its verdict.
 *
 * zandrel-run stops the program at the call and takes code as the verdict: 0 lets the
 * expectations decide, anything else fails the case. Without the runner (on a board, in the
 * debugger) the program ends in the loop of zandrel_exit. Compile zandrel_exit.c with the
 * program and link both.
 */
#ifndef ZANDREL_EXIT_H
#define ZANDREL_EXIT_H

void zandrel_exit(unsigned char code);

#endif
