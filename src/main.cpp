#include "app/core/startup.h"
#include "app/core/tracked_application.h"

int main(int argc, char *argv[])
{
    vn::TrackedApplication app(argc, argv);
    return vn::runTerminal(app);
}
