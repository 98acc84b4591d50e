// The message of `write_export_file`, apart from the bridge so that the
// export worker can write it: the export's text is megabytes, and writing it
// into the message's JSON on the page's thread would hold the window up.
import { prepareMessage, type PreparedMessage } from "../hostMessage";

export function exportFileMessage(filePath: string, content: string): PreparedMessage {
  return prepareMessage("write_export_file", { filePath, content });
}
