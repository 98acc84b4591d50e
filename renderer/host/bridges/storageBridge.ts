// The document's two host commands. Storage problems come back inside the
// response (`success` false); a call fails only when the command cannot run.
// The answer's document is parsed only when a caller reads `data`.
import { invokeRaw } from "../host";
import { readStorageReply } from "./storageReply";
import type { StorageResponse, StorageSaveOutcome } from "../../model/types";

export const storageBridge = {
  async getStorageData(): Promise<StorageResponse> {
    return readStorageReply("get_storage_data", await invokeRaw("get_storage_data"));
  },
  async saveStorageData(data: object): Promise<StorageResponse> {
    return readStorageReply("save_storage_data", await invokeRaw("save_storage_data", { data }));
  },
  /**
   * The same save, answered without the stored document, for callers that
   * never read it. With a long history the document is megabytes of text,
   * and carrying it into the page costs far more than the save itself (the
   * running timer's heartbeat saves every few seconds).
   */
  async saveStorageDataWithoutDocument(data: object): Promise<StorageSaveOutcome> {
    const reply = await invokeRaw("save_storage_data", { data, includeData: false });
    const outcome: StorageResponse = readStorageReply("save_storage_data", reply);
    // Should a document come along anyway, it is dropped unread (deleting
    // the lazily parsed field does not parse it).
    if (typeof outcome === "object" && outcome !== null) delete outcome.data;
    return outcome;
  },
};
