// Reads the answer of the two storage commands without parsing the stored
// document until someone reads it. A save answers with the whole document,
// which with a long history is megabytes of JSON text; parsing it costs the
// page a noticeable pause, and the heartbeat save of a running timer (every
// five seconds) never looks at it.
//
// The host writes a successful answer as
//   {"ok":true,"value":{"success":true,"data":<document>,"isFallback":…,"storagePath":…}}
// with the fields in that order (src/storage/storage_response.cpp). Every
// quote inside a JSON string is escaped, so the last `,"isFallback":` of the
// text is the one after the document: nothing in the storage path can look
// like it. Any other answer is read as a whole.
import { replyValue } from "../host";
import type { StorageData, StorageResponse } from "../../model/types";

const documentStart = '{"ok":true,"value":{"success":true,"data":';
const documentEnd = ',"isFallback":';

/** The storage answer in `reply`, its `data` parsed on first read. */
export function readStorageReply(cmd: string, reply: unknown): StorageResponse {
  if (typeof reply === "string" && reply.startsWith(documentStart)) {
    const end = reply.lastIndexOf(documentEnd);
    const documentText = end < 0 ? "" : reply.slice(documentStart.length, end);
    if (documentText.startsWith("{") && documentText.endsWith("}")) {
      const rest = '{"ok":true,"value":{"success":true' + reply.slice(end);
      return withDocumentText(replyValue<StorageResponse>(cmd, rest), documentText);
    }
  }
  return replyValue<StorageResponse>(cmd, reply);
}

function withDocumentText(response: StorageResponse, documentText: string): StorageResponse {
  let parsed: StorageData | undefined;
  // The text is a slice of the whole answer and keeps all of it alive (with
  // a long history, tens of megabytes) for as long as it is held: it is let
  // go once parsed, or once a value is set instead.
  let text: string | null = documentText;
  // Enumerable, so spreading or serialising the answer still carries the
  // document (and parses it then); writable like a plain field.
  Object.defineProperty(response, "data", {
    configurable: true,
    enumerable: true,
    get: () => {
      if (text !== null) {
        parsed = JSON.parse(text) as StorageData;
        text = null;
      }
      return parsed;
    },
    set: (value: StorageData) => {
      parsed = value;
      text = null;
    },
  });
  return response;
}
