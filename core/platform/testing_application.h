// testing_application.h — test face of the application object: state that lives for the
// whole process and that tests, which start many application objects in one process, reset.
#pragma once

namespace qm_testing {

// Forgets the host type that GetApplicationType keeps after the first positive answer.
void ForgetApplicationType();

}  // namespace qm_testing
