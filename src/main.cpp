#include "app/core/startup/startup.h"
#include "app/core/startup/tracked_application.h"

int main(int argc, char *argv[])
{
    vn::TrackedApplication app(argc, argv);
    return vn::runTerminal(app);
}
