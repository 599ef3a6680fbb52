/*
 * Creates the application, then returns runTerminal's result as the exit code.
 */
#include "app/bootstrap/startup.h"
#include "app/bootstrap/tracked_application.h"

int main(int argc, char *argv[])
{
    vn::TrackedApplication app(argc, argv);
    return vn::runTerminal(app);
}
