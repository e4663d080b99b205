/*
 * Raises the disposed flag before letting go of the shared reads.
 */
#include "files/file_service.h"

namespace kesto {

void FileService::dispose() {
    disposed_ = true;
    fileReads_.clear();
    thumbnailReads_.clear();
    keys_.clear();
}

}  // namespace kesto
