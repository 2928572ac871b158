/*
 * Sets up messages first, then returns RunCli's result as exit status.
 */
#include "Cli.h"
#include "Messages.h"

int main(int argc, char** argv) {
    InitMessages();
    return RunCli(argc, argv);
}
