#include "DdeLink.h"

void CopyDdeLink() {
  // The evaluation service is not part of the program yet: there is no item
  // whose link could be copied.
}
