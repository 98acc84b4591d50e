// The document's two host commands. Storage problems come back inside the
// response (`success` false); a call fails only when the command cannot run.
// The answer's document is parsed only when a caller reads `data`.
import { invokeRaw } from "../host";
import { readStorageReply } from "./storageReply";
import type { StorageResponse } from "../../data/types";

export const storageBridge = {
  async getStorageData(): Promise<StorageResponse> {
    return readStorageReply("get_storage_data", await invokeRaw("get_storage_data"));
  },
  async saveStorageData(data: object): Promise<StorageResponse> {
    return readStorageReply("save_storage_data", await invokeRaw("save_storage_data", { data }));
  },
};
