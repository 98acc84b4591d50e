// The document's two host commands. Storage problems come back inside the
// response (`success` false); a call fails only when the command cannot run.
// The answer's document is parsed only when a caller reads `data`.
import { invokeRaw, invokeStaged, withListInPlace } from "../host";
import { readStorageReply } from "./storageReply";
import { isObject } from "../../model/records";
import type {
  RecordListKey,
  StagedStorageResponse,
  StorageResponse,
  StorageSaveOutcome,
} from "../../model/types";

const recordListKeys: readonly RecordListKey[] = ["sessions", "tasks", "projects", "presets"];

export const storageBridge = {
  async getStorageData(): Promise<StorageResponse> {
    return readStorageReply("get_storage_data", await invokeRaw("get_storage_data"));
  },
  /**
   * The load in two steps when the host sent the document's longest record
   * list after the rest: the answer without it, then the list, read once
   * `beforeListRead` settles. A list that stood anywhere else (inside the
   * settings, a member the page does not read) is waited for and put in its
   * place, and the answer comes whole.
   */
  async getStorageDataInStages(
    beforeListRead: () => Promise<void>,
  ): Promise<StagedStorageResponse> {
    const cmd = "get_storage_data";
    // The list waits for the caller only once it is known to be one of the
    // record lists: otherwise the caller waits for the answer.
    let stagedAtRecordList: (staged: boolean) => void = () => undefined;
    const staged = new Promise<boolean>((resolve) => (stagedAtRecordList = resolve));
    const beforeList = async () => {
      if (await staged) await beforeListRead();
    };
    try {
      const { first, later } = await invokeStaged(cmd, {}, beforeList);
      const response = readStorageReply(cmd, first);
      if (later === null) return { response, later: null };
      const document = isObject(response?.data) ? (response.data as Record<string, unknown>) : null;
      const key = recordListKeys.find((key) => document?.[key] === later.marker);
      if (document === null || key === undefined) {
        stagedAtRecordList(false);
        const list = await later.list;
        const whole = withListInPlace(first, later.marker, list);
        return { response: readStorageReply(cmd, whole), later: null };
      }
      stagedAtRecordList(true);
      delete document[key];
      return { response, later: { key, list: later.list } };
    } finally {
      stagedAtRecordList(false);
    }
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
